// Drag source for the end-to-end test: a small window that, like a file manager, starts a
// drag of the files named on its command line when the mouse is pressed on it. When the
// drag ends it prints "taken as copy" or "not taken as copy", and it keeps running, as the
// target may still be reading the drag's data: the test ends it.

#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <cstdio>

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
        // As a file manager does: a copy or a move may be chosen, and a copy is proposed.
        const Qt::DropAction taken = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
        std::puts(taken == Qt::CopyAction ? "taken as copy" : "not taken as copy");
        std::fflush(stdout);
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
