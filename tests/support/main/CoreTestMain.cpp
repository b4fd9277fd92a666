#include <gtest/gtest.h>

#include <QCoreApplication>

// Tests of the headless code run inside a core application, so event loops, timers and sockets work.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
