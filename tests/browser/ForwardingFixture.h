#pragma once

#include "browser/ForwardingProxy.h"

#include <gtest/gtest.h>

// The process's forwarding point, going straight to the servers before and after each test.
class ForwardingFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ForwardingProxy::instance().isListening());
        ForwardingProxy::instance().setUpstream(std::nullopt);
    }
    void TearDown() override { ForwardingProxy::instance().setUpstream(std::nullopt); }
};
