#include "app/PathText.h"

#include <QFile>

namespace app {

// The core names files in UTF-8 on Windows, where Qt's 8-bit names are in the ANSI code
// page, which cannot hold every name.
std::string toPath(const QString& name) {
#ifdef Q_OS_WIN
    return name.toStdString();
#else
    return QFile::encodeName(name).toStdString();
#endif
}

QString fromPath(std::string_view path) {
#ifdef Q_OS_WIN
    return QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
#else
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
#endif
}

} // namespace app
