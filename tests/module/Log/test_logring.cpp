// The byte ring behind the log queue.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "module/Log/LogService.h"

namespace
{
_LOG PushText(LogRing& ring, const std::string& text, bool* ok)
{
    _LOG rec{nullptr, 0, 0};
    *ok = ring.Push(text.c_str(), static_cast<uint32_t>(text.size() + 1), &rec);
    return rec;
}
} // namespace

TEST(LogRing, LinesAreCopiedInOrderAndBytesReturnOnRelease)
{
    LogRing ring(64);
    ASSERT_TRUE(ring.Valid());
    bool ok = false;
    _LOG a = PushText(ring, "first", &ok);
    ASSERT_TRUE(ok);
    _LOG b = PushText(ring, "second", &ok);
    ASSERT_TRUE(ok);
    EXPECT_STREQ("first", a.text);
    EXPECT_STREQ("second", b.text);
    EXPECT_EQ(a.text + 6, b.text);
    EXPECT_EQ(64u - 6 - 7, ring.FreeCount());
    ring.Release(a);
    ring.Release(b);
    EXPECT_EQ(64u, ring.FreeCount());
}

TEST(LogRing, FullRingRefusesWithoutTouchingQueuedText)
{
    LogRing ring(16);
    bool ok = false;
    _LOG a = PushText(ring, "0123456789", &ok); // 11 bytes
    ASSERT_TRUE(ok);
    PushText(ring, "abcdef", &ok); // 7 more than the 5 left
    EXPECT_FALSE(ok);
    EXPECT_STREQ("0123456789", a.text);
    EXPECT_EQ(5u, ring.FreeCount());
}

TEST(LogRing, SkippedTailAtTheWrapCountsAsTakenUntilPassed)
{
    LogRing ring(20);
    bool ok = false;
    _LOG a = PushText(ring, "aaaaaaa", &ok); // [0,8)
    ASSERT_TRUE(ok);
    _LOG b = PushText(ring, "bbbbbbb", &ok); // [8,16)
    ASSERT_TRUE(ok);
    ring.Release(a); // [0,8) free again; 4 bytes at the end also free
    EXPECT_EQ(12u, ring.FreeCount());

    // 6 bytes do not fit in the 4-byte tail: the line goes to the base and
    // the tail is skipped.
    _LOG c = PushText(ring, "ccccc", &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ring.Base(), c.text);
    EXPECT_EQ(4u, c.skipped);
    EXPECT_EQ(12u - 6 - 4, ring.FreeCount());
    EXPECT_STREQ("bbbbbbb", b.text); // not overwritten

    // Only 2 bytes are left between c and b: a 3-byte line is refused even
    // though nothing but b and c is held.
    PushText(ring, "dd", &ok);
    EXPECT_FALSE(ok);

    ring.Release(b);
    ring.Release(c); // gives back the skipped tail too
    EXPECT_EQ(20u, ring.FreeCount());
}

TEST(LogRing, LineExactlyFillingTheTailWrapsTheWritePosition)
{
    LogRing ring(12);
    bool ok = false;
    _LOG a = PushText(ring, "12345", &ok); // [0,6)
    _LOG b = PushText(ring, "abcde", &ok); // [6,12)
    ASSERT_TRUE(ok);
    EXPECT_EQ(0u, ring.FreeCount());
    ring.Release(a);
    _LOG c = PushText(ring, "xyzuv", &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ring.Base(), c.text);
    EXPECT_EQ(0u, c.skipped);
    EXPECT_STREQ("abcde", b.text);
}
