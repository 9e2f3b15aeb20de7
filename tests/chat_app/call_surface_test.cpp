#include "app/call_surface.h"
#include "app/launch.h"

#include <gtest/gtest.h>

namespace {

using namespace chat;

TEST(CallSurfaceRequest, OnlyDuringACallWithTheCardAndAMarginAroundIt)
{
    chat::media::LocalCall call;
    call.channel = "c_lounge";
    orvo_ui::Rect const card{100, 80, 320, 180};
    orvo_ui::Rect const outer{88, 40, 344, 376};
    EXPECT_EQ(call_surface_request(call, card, {320, 180}, outer), std::nullopt);

    call.active = true;
    auto request = call_surface_request(call, card, {320, 180}, outer);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->surface_id, "chat-call:c_lounge");
    EXPECT_EQ(request->title, "Active call");
    EXPECT_EQ(request->app_id, APP_ID);
    EXPECT_EQ(request->restore_key, "active-call:c_lounge");
    EXPECT_EQ(request->content_rect, card);
    EXPECT_EQ(request->content_size, (orvo_ui::Size{320, 180}));
    EXPECT_EQ(request->outer_rect, (orvo_ui::Rect{80, 32, 360, 392}));
}

} // namespace
