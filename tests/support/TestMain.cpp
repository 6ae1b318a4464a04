// Shared main of every test executable: a QApplication on the offscreen platform, so that the GUI
// thread, posted messages and forms work as in the program.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Whatever a test writes under the Documents folder (trace log, profiles) stays in a folder of
    // the run's own.
    QTemporaryDir documents;
    if (qEnvironmentVariableIsEmpty("PULTRA_DOCUMENTS_DIR"))
        qputenv("PULTRA_DOCUMENTS_DIR", documents.path().toUtf8());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
