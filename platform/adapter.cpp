// The adapter address and the administrator's marker.
#include "platform/adapter.h"

#include <QNetworkInterface>
#include <QStandardPaths>

namespace platform {

QString adapterAddressOf(const QVector<AdapterInfo>& adapters, const QString& failure)
{
    for (const AdapterInfo& a : adapters) {
        if (a.loopback)
            continue;
        QString hex = a.hardwareAddress;
        hex.remove(QLatin1Char(':')).remove(QLatin1Char('-'));
        bool digits = hex.size() == 12;
        for (QChar c : hex) {
            const char16_t u = c.toLower().unicode();
            digits = digits && ((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f'));
        }
        if (!digits || hex == QLatin1String("000000000000"))
            continue;  // no address of its own (a tunnel, a bridge not up yet)
        return hex.toUpper();
    }
    return failure;
}

QString adapterAddress(const QString& failure)
{
    QVector<AdapterInfo> adapters;
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces())
        adapters.push_back({bool(i.flags() & QNetworkInterface::IsLoopBack), i.hardwareAddress()});
    return adapterAddressOf(adapters, failure);
}

QString adminMarkerPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/norvane/nrvxadm.bin");
}

}  // namespace platform
