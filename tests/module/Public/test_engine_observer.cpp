// The typed subjects of the preview and playback engines: code and extra
// values are visible only while a notification runs, with their own idle
// values afterwards.
#include "module/Public/EngineObserver.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Corvane;

namespace {

// Records the state code it sees inside Update. It registers in the constructor and unregisters in
// the destructor through the reference, so the subject has to be declared first and outlive it.
template <class Subject>
struct Watcher : public CObserver {
    explicit Watcher(Subject& s) : subject(s) { RegisterWith(&subject); }
    ~Watcher() override { UnregisterWith(&subject); }
    void Update() override { seen = static_cast<int32_t>(subject.GetState()); }
    Subject& subject;
    int32_t seen = 0;
};

template <class T>
class EngineSubject : public ::testing::Test {};

using Subjects = ::testing::Types<CObservableStreamVoiceIntercom, CObservablePreview, CObservableRecord,
                                  CObservablePlaybackLocal, CObservablePlaybackRemote, CObservableStreamDownloader,
                                  CObservableStreamPlayer, CObservablePlayStream, CObservableRemoteStream>;
TYPED_TEST_SUITE(EngineSubject, Subjects);

TYPED_TEST(EngineSubject, CodeVisibleOnlyDuringTheNotification)
{
    TypeParam subject;
    Watcher<TypeParam> w(subject);
    // 7 differs from the idle 0 and from the initial value of seen, so it can only have come from
    // this notification.
    subject.NotifyObservers(static_cast<typename TypeParam::StateType>(7));
    EXPECT_EQ(7, w.seen);
    EXPECT_EQ(0, static_cast<int32_t>(subject.GetState()));
}

// Unlike Watcher it does not register itself, so one object can move between subjects. onUpdate
// must be set before a notification arrives, since calling an empty std::function throws.
struct ExtraWatcher : public CObserver {
    std::function<void()> onUpdate;
    void Update() override { onUpdate(); }
};

} // namespace

TEST(EngineSubjectExtras, ThreadIdsAndExtraValuesWithTheirIdleValues)
{
    CObservablePlayStream play;
    ExtraWatcher w;
    bool ownThread = false;
    w.onUpdate = [&] { ownThread = play.GetNotifyThreadId() == Kivo_Thread_GetSelfId(); };
    w.RegisterWith(&play);
    play.NotifyObservers(CObservablePlayStream::StateSoundOpened);
    EXPECT_TRUE(ownThread);
    // Outside a notification the getter gives the idle value, not the id of the last sender.
    EXPECT_EQ(Detail::NotifyThreadId(), play.GetNotifyThreadId());
    w.UnregisterWith(&play);

    CObservablePlaybackRemote remote;
    uint32_t value = 0;
    void* data = nullptr;
    w.onUpdate = [&] {
        value = remote.GetValue();
        data = remote.GetData();
    };
    w.RegisterWith(&remote);
    int token = 0;
    remote.NotifyObservers(static_cast<CObservablePlaybackRemote::StateType>(3), 42u, &token);
    EXPECT_EQ(42u, value);
    EXPECT_EQ(&token, data);
    EXPECT_EQ(0xFFFFFFFFu, remote.GetValue());
    EXPECT_EQ(nullptr, remote.GetData());
    w.UnregisterWith(&remote);

    CObservableStreamDownloader down;
    w.onUpdate = [&] { value = down.GetValue(); };
    w.RegisterWith(&down);
    down.NotifyObservers(static_cast<CObservableStreamDownloader::StateType>(1));
    // value still held 42 from the remote subject, so finding 0xFFFFFFFF proves that Update ran
    // and read the idle value.
    EXPECT_EQ(0xFFFFFFFFu, value) << "the short form sends no value";
    EXPECT_EQ(0xFFFFFFFFu, down.GetValue());
    w.UnregisterWith(&down);

    // The real-stream subject resets only its code.
    CObservableCRealStream real;
    int32_t sub = 0, code = 0;
    w.onUpdate = [&] {
        sub = real.GetSubModule();
        code = real.GetErrorCode();
    };
    w.RegisterWith(&real);
    real.NotifyObservers(CObservableCRealStream::StateConnectFailed, &token, 1, 7);
    EXPECT_EQ(1, sub);
    EXPECT_EQ(7, code);
    EXPECT_EQ(CObservableCRealStream::StateNone, real.GetState());
    // The error code and the data pointer keep their last values after the call, so they do not
    // show that a notification is running, and what the pointer refers to must outlive any later
    // use.
    EXPECT_EQ(7, real.GetErrorCode());
    EXPECT_EQ(&token, real.GetData());
    w.UnregisterWith(&real);
}
