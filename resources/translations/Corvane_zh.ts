<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>QObject</name>
    <message>
        <source>Error code is %1.</source>
        <translation>错误码为%1。</translation>
    </message>
    <message>
        <source>Device not logged in.</source>
        <translation>设备未登录。</translation>
    </message>
    <message>
        <source>No preview privilege.</source>
        <translation>没有预览权限。</translation>
    </message>
    <message>
        <source>No snapshot privilege.</source>
        <translation>没有抓图权限。</translation>
    </message>
    <message>
        <source>The space of hard drive is not enough.</source>
        <translation>硬盘空间不足。</translation>
    </message>
    <message>
        <source>Send email failed.</source>
        <translation>发送邮件失败。</translation>
    </message>
    <message>
        <source>Email send successful.</source>
        <translation>邮件发送成功。</translation>
    </message>
    <message>
        <source>Start Preview</source>
        <translation>开始预览</translation>
    </message>
</context>
</TS>
