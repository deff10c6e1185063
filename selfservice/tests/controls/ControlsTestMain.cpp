#include <QApplication>

#include <gtest/gtest.h>

// The controls' tests draw offscreen, whatever display the machine has.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
