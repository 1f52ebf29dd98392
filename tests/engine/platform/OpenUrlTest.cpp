/*
 * Runs a table of addresses through Application::OpenURL and checks which are opened, what is
 * logged and which address is remembered.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "support/EngineFixture.h"

namespace knot {
namespace {

class OpenUrl : public test::EngineTest {};

TEST_F(OpenUrl, OnlyWebAndStoreAddressesAreOpened) {
    struct Case {
        const char* url;
        bool opens;
    };
    const Case cases[] = {
        {"https://knottoday.example/privacy", true},
        {"HTTP://knottoday.example/?a=1&b=%20x", true},
        {"market://details?id=com.knottoday.game", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"intent://scan/#Intent;scheme=zxing;end", false},
        {"https:///no-host", false},
        {"https:relative", false},
        {"https://a.example/ spaced", false},
        {"https://a.example/\nInjected", false},
        {"https://a.example/\"quoted\"", false},
        {"https://\xc3\xa9.example", false},
        {"-https://a.example", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // A new capture for each case, so that errors do not add up.
        LogCapture log;
        EXPECT_EQ(Application::OpenURL(c.url), c.opens);
        EXPECT_EQ(log.errors(), c.opens ? 0 : 1);
        if (c.opens) {
            EXPECT_EQ(Application::lastOpenedURL(), c.url);
        } else {
            EXPECT_FALSE(log.Contains("\nInjected"));
        }
    }
    // The refused cases after the market address have left the last opened one alone.
    EXPECT_EQ(std::string(Application::lastOpenedURL()), "market://details?id=com.knottoday.game");
    // 3008 characters in all: refused for length, though each character is allowed.
    EXPECT_FALSE(Application::OpenURL(std::string(3000, 'a').insert(0, "https://")));
}

}  // namespace
}  // namespace knot
