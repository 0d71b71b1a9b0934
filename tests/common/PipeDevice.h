#ifndef TESSEL_TEST_PIPE_DEVICE_H
#define TESSEL_TEST_PIPE_DEVICE_H

// A sequential device for protocol tests: bytes fed in are read out in
// order (readyRead is raised on every feed); everything written is kept.

#include <QByteArray>
#include <QIODevice>

class PipeDevice : public QIODevice
{
    Q_OBJECT
public:
    explicit PipeDevice(QObject* parent = nullptr) : QIODevice(parent) { open(QIODevice::ReadWrite | QIODevice::Unbuffered); }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_in.size() + QIODevice::bytesAvailable(); }

    void feed(const QByteArray& bytes)
    {
        m_in.append(bytes);
        emit readyRead();
    }
    // Feeds one byte at a time, each with its own readyRead.
    void feedBytewise(const QByteArray& bytes)
    {
        for (char c : bytes)
            feed(QByteArray(1, c));
    }
    QByteArray written() const { return m_out; }
    QByteArray takeWritten()
    {
        QByteArray b = m_out;
        m_out.clear();
        return b;
    }
    qint64 unread() const { return bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = qMin<qint64>(maxSize, m_in.size());
        memcpy(data, m_in.constData(), size_t(n));
        m_in.remove(0, int(n));
        return n;
    }
    qint64 writeData(const char* data, qint64 size) override
    {
        m_out.append(data, int(size));
        return size;
    }

private:
    QByteArray m_in;
    QByteArray m_out;
};

#endif
