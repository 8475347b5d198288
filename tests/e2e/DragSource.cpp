// Drag source for the end-to-end test: a small window that, like a file manager, starts a
// drag of the files named on its command line when the mouse is pressed on it. It exits
// with 0 when the drop was taken as a copy, and 1 otherwise.

#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

namespace {

class DragSource : public QLabel {
public:
    explicit DragSource(QList<QUrl> files) : QLabel(QStringLiteral("Drag these files")), files_(std::move(files)) {
        setWindowTitle(QStringLiteral("Quarrow drag source"));
        setAlignment(Qt::AlignCenter);
        setGeometry(40, 520, 160, 120);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) {
            return;
        }
        auto* files = new QMimeData;
        files->setUrls(files_);
        auto* drag = new QDrag(this);
        drag->setMimeData(files);
        // A file manager offers both; the window must take a copy.
        const Qt::DropAction taken = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
        QCoreApplication::exit(taken == Qt::CopyAction ? 0 : 1);
    }

private:
    QList<QUrl> files_;
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QList<QUrl> files;
    for (int i = 1; i < argc; ++i) {
        files.append(QUrl::fromLocalFile(QFile::decodeName(argv[i])));
    }
    DragSource source(files);
    source.show();
    return application.exec();
}
