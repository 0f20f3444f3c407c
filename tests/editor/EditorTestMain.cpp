#include <QApplication>
#include <QByteArray>

#include <gtest/gtest.h>

#include <cstring>

int main(int argc, char* argv[])
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (CTest's discovery at build time) needs no window system.
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    // --qt-scale-factor=F runs the tests on a screen scaled by F;
    // --font-config=FILE with the fonts that fontconfig file names.
    constexpr char kScaleArgument[] = "--qt-scale-factor=";
    constexpr char kFontArgument[] = "--font-config=";
    for (int k = 1; k < argc; ++k) {
        if (std::strncmp(argv[k], kScaleArgument, sizeof kScaleArgument - 1) == 0) {
            qputenv("QT_SCALE_FACTOR", QByteArray(argv[k] + sizeof kScaleArgument - 1));
        }
        if (std::strncmp(argv[k], kFontArgument, sizeof kFontArgument - 1) == 0) {
            qputenv("FONTCONFIG_FILE", QByteArray(argv[k] + sizeof kFontArgument - 1));
        }
    }
    // CTest sets these too; a direct run should not need a display either,
    // nor bring up a desktop theme's native dialogs.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qunsetenv("QT_QPA_PLATFORMTHEME");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
