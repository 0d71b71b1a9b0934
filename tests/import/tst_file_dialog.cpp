#include <QtTest>
class TestFileDialog : public QObject { Q_OBJECT };
QTEST_MAIN(TestFileDialog)
#include "tst_file_dialog.moc"
