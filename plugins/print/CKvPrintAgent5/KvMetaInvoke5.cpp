#include "KvMetaInvoke5.h"

#include <QMetaObject>
#include <QThread>

QObject* IMetaInvoke::metaTarget()
{
    return static_cast<CMetaObject*>(this);
}

bool IMetaInvoke::postMetaCall(const char* member, QGenericArgument val0, QGenericArgument val1,
                               QGenericArgument val2, QGenericArgument val3, QGenericArgument val4,
                               QGenericArgument val5, QGenericArgument val6, QGenericArgument val7,
                               QGenericArgument val8, QGenericArgument val9)
{
    QObject* target = metaTarget();
    if (!target)
        return false;
    return QMetaObject::invokeMethod(target, member, Qt::QueuedConnection, val0, val1, val2, val3, val4, val5,
                                     val6, val7, val8, val9);
}

bool IMetaInvoke::sendMetaCall(const char* member, QGenericArgument val0, QGenericArgument val1,
                               QGenericArgument val2, QGenericArgument val3, QGenericArgument val4,
                               QGenericArgument val5, QGenericArgument val6, QGenericArgument val7,
                               QGenericArgument val8, QGenericArgument val9)
{
    QObject* target = metaTarget();
    if (!target || target->thread() == QThread::currentThread())
        return false;
    return QMetaObject::invokeMethod(target, member, Qt::BlockingQueuedConnection, val0, val1, val2, val3, val4,
                                     val5, val6, val7, val8, val9);
}

CMetaObject::CMetaObject(QObject* parent) : QObject(parent) {}

bool CMetaObject::sendMetaRelease()
{
    return sendMetaCall("slotRelease");
}

void CMetaObject::slotRelease()
{
    delete this;
}
