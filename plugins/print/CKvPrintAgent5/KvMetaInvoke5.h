#ifndef KV_META_INVOKE5_H
#define KV_META_INVOKE5_H

// Calls by slot name into an object's own thread. IMetaInvoke gives the two
// ways (posted, and posted-and-waited-for); it has no data and no virtual
// functions. CMetaObject is the base of every
// connection and adds deletion in the object's own thread.

#include <QGenericArgument>
#include <QObject>

class IMetaInvoke
{
public:
    // Posts the call of the slot `member` to the object's thread and returns
    // at once; true when such a slot exists.
    bool postMetaCall(const char* member, QGenericArgument val0 = QGenericArgument(nullptr),
                      QGenericArgument val1 = QGenericArgument(), QGenericArgument val2 = QGenericArgument(),
                      QGenericArgument val3 = QGenericArgument(), QGenericArgument val4 = QGenericArgument(),
                      QGenericArgument val5 = QGenericArgument(), QGenericArgument val6 = QGenericArgument(),
                      QGenericArgument val7 = QGenericArgument(), QGenericArgument val8 = QGenericArgument(),
                      QGenericArgument val9 = QGenericArgument());
    // The same, and waits until the slot has run. Never from the object's
    // own thread: it would wait for itself; such a call is refused (false).
    bool sendMetaCall(const char* member, QGenericArgument val0 = QGenericArgument(nullptr),
                      QGenericArgument val1 = QGenericArgument(), QGenericArgument val2 = QGenericArgument(),
                      QGenericArgument val3 = QGenericArgument(), QGenericArgument val4 = QGenericArgument(),
                      QGenericArgument val5 = QGenericArgument(), QGenericArgument val6 = QGenericArgument(),
                      QGenericArgument val7 = QGenericArgument(), QGenericArgument val8 = QGenericArgument(),
                      QGenericArgument val9 = QGenericArgument());

protected:
    ~IMetaInvoke() = default;

private:
    // The QObject of which this interface is a part (always a CMetaObject).
    QObject* metaTarget();
};

class CMetaObject : public QObject, public IMetaInvoke
{
    Q_OBJECT
public:
    explicit CMetaObject(QObject* parent = nullptr);

    // Deletes the object in its own thread and returns after the deletion.
    bool sendMetaRelease();

protected slots:
    void slotRelease();
};

#endif
