#include "resource_stream.h"

#include "gemino_error.h"

#include <QFileInfo>
#include <QResource>

TResourceStream::TResourceStream(const QString &type, const QString &name)
{
    // A name with a path separator could reach other resources; a resource name never has one.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || type.contains(QLatin1Char('/')))
        throw EGeminoError(QStringLiteral("Resource \"%1\" not found").arg(name));
    const QString path = QStringLiteral(":/%1/%2").arg(type, name);
    QResource resource(path);
    if (!resource.isValid() || !QFileInfo(path).isFile())
        throw EGeminoError(QStringLiteral("Resource \"%1\" not found").arg(name));
    // Stored uncompressed, these are the program image's own bytes: nothing is copied.
    FBytes = resource.uncompressedData();
    FOrigin = resource.data();
}
