#include "app/PathText.h"

#include <QFile>

namespace app {

std::string toPath(const QString& name) {
    return QFile::encodeName(name).toStdString();
}

QString fromPath(std::string_view path) {
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

} // namespace app
