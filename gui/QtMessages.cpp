/*
 * Installs a Qt message handler that drops one warning and hands every other message to the
 * handler it replaced. That handler is kept in previousHandler between the install and each call.
 */
#include "QtMessages.h"

#include <QString>
#include <QtGlobal>

namespace quarrow {
namespace {

QtMessageHandler previousHandler = nullptr;

bool isRuntimeDirWarning(QtMsgType type, const QString& message) {
    // Matched by prefix and only at warning level, so the same text sent as another message type
    // still passes on.
    return type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"));
}

void passOnAllButRuntimeDirWarning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // With no handler to pass on to, the message is dropped.
    if (!isRuntimeDirWarning(type, message) && previousHandler != nullptr) {
        previousHandler(type, context, message);
    }
}

}  // namespace

void quietenRuntimeDirWarning() {
    // Qt hands back its default handler when none was installed before.
    previousHandler = qInstallMessageHandler(passOnAllButRuntimeDirWarning);
}

}  // namespace quarrow
