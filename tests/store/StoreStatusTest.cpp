// The store's status line and its boxes: one box when records start waiting, none per record,
// none again until everything has reached the server.
#include "store/StoreStatus.h"

#include <gtest/gtest.h>

namespace korvalen::store {
namespace {

TEST(StoreStatus, LineTexts)
{
    const struct
    {
        StoreStatus status;
        const char *text;
    } cases[] = {
        {{StoreState::UpToDate, 0, {}}, "Store: up to date"},
        {{StoreState::Sending, 1, {}}, "Store: 1 record waiting"},
        {{StoreState::Unreachable, 12, "timeout"},
         "Store: 12 records waiting, server not reachable"},
        {{StoreState::Refused, 3, "no such database"},
         "Store: 3 records waiting, refused by the server"},
        {{StoreState::QueueFailed, 3, "disk full"}, "Store: records cannot be queued"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StatusText(c.status), QString::fromUtf8(c.text));
}

TEST(StoreStatus, OneBoxWhenRecordsStartWaiting)
{
    StoreNotices notices;
    const auto told = [&](StoreState state, qint64 waiting) {
        return !notices.Next({state, waiting, QStringLiteral("the reason")}).isEmpty();
    };
    EXPECT_FALSE(told(StoreState::Sending, 1));
    EXPECT_TRUE(told(StoreState::Unreachable, 2));
    for (qint64 w = 3; w < 50; ++w)
        EXPECT_FALSE(told(w % 2 ? StoreState::Unreachable : StoreState::Refused, w));
    EXPECT_FALSE(told(StoreState::Sending, 20)); // back, but not everything has arrived
    EXPECT_FALSE(told(StoreState::Unreachable, 21));
    EXPECT_FALSE(told(StoreState::UpToDate, 0));
    EXPECT_TRUE(told(StoreState::Refused, 1)); // a new episode
    // The outbox failing is told once for the run.
    EXPECT_TRUE(told(StoreState::QueueFailed, 1));
    EXPECT_FALSE(told(StoreState::QueueFailed, 1));
    EXPECT_FALSE(told(StoreState::UpToDate, 0));
    EXPECT_FALSE(told(StoreState::QueueFailed, 0));
    const QString message =
        notices.Next({StoreState::Refused, 1, QStringLiteral("Is it running?")});
    EXPECT_TRUE(message.startsWith(QLatin1String("The lab's store cannot take records now: Is it "
                                                 "running? Recording goes on;")))
        << message.toStdString();
}

} // namespace
} // namespace korvalen::store
