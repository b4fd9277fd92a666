#include "support/gui/DeskParts.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace {

// A window with one named button stands in for the desk: finding parts needs only object names.
struct Window {
    Window() { button->setObjectName("btnLogin"); }
    QWidget window;
    QPushButton* button = new QPushButton(&window);
};

}  // namespace

TEST(DeskParts, FindsAPartByItsNameAndType) {
    Window w;
    EXPECT_EQ(DeskPart<QPushButton>(w.window, "btnLogin"), w.button);
    EXPECT_EQ(FindDeskPart<QPushButton>(w.window, "btnLogin"), w.button);
}

TEST(DeskParts, AMissingPartMayBeLookedFor) {
    Window w;
    EXPECT_EQ(FindDeskPart<QPushButton>(w.window, "btnLogon"), nullptr);
    EXPECT_EQ(FindDeskPart<QTimer>(w.window, "btnLogin"), nullptr);
}

// A misspelt name, or the right name with the wrong type, fails the test with the name instead of handing
// back a null that crashes the program at the next arrow.
TEST(DeskParts, AMissingPartFailsTheTestWithItsName) {
    struct Case {
        const char* shown;
        void (*ask)(const QObject& desk);
    };
    const Case cases[] = {
        {"\"btnLogon\"", [](const QObject& desk) { DeskPart<QPushButton>(desk, "btnLogon"); }},
        {"\"btnLogin\"", [](const QObject& desk) { DeskPart<QTimer>(desk, "btnLogin"); }},
    };
    Window w;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        bool thrown = false;
        EXPECT_NONFATAL_FAILURE(
            {
                try {
                    c.ask(w.window);
                } catch (const MissingDeskPart&) {
                    thrown = true;
                }
            },
            c.shown);
        EXPECT_TRUE(thrown);
    }
}

TEST(DeskParts, WithoutADeskAPartFailsTheTestWithItsName) {
    ASSERT_EQ(DeskWindow(), nullptr);
    EXPECT_NONFATAL_FAILURE(
        {
            try {
                DeskPart<QPushButton>("btnLogin");
            } catch (const MissingDeskPart&) {
            }
        },
        "\"btnLogin\"");
}
