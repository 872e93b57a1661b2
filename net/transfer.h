// TransferReceiver: file and infoblock transfers, from header to the file in place.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <memory>

#include "common/clock.h"
#include "knowledge/infoblocktable.h"
#include "net/protocol.h"

class QSaveFile;

namespace net {

// Data goes to a temporary file beside the target and is renamed into place only
// when the announced size has arrived; a transfer cut short leaves nothing behind.
// Names that could reach outside the working folder are refused at the header;
// the data of a refused transfer is still counted off the stream and dropped.
class TransferReceiver : public QObject
{
    Q_OBJECT
public:
    explicit TransferReceiver(const common::Clock& clock = common::systemClock(), QObject* parent = nullptr);
    ~TransferReceiver() override;

    // The table that received infoblocks join; without one they are refused.
    void setInfoblockTable(knowledge::InfoblockTable* table) { m_table = table; }

    void start(const TransferHeader& header);
    void data(QByteArrayView bytes);
    void finish();
    // Ends the transfer in progress without saving; one line says why.
    void abandon(const QString& why);
    // The idle timer's handler: no data for kIdleSeconds.
    void idleTimeout();

    bool FileReceiving() const { return m_active; }
    QString ReceiveFileName() const { return m_fileName; }
    qint64 ReceiveSize() const { return m_size; }
    qint64 ReceivedBytes() const { return m_received; }
    QTimer* idleTimer() const { return m_idle; }

    static constexpr int kIdleSeconds = 30;
    // A plain file name of at most 64 bytes: no folder, no "." or "..", no control characters.
    static bool isPlainFileName(const QString& name);
    // Ten characters of [0-9a-z].
    static bool isInfoblockId(const QString& id);
    static QString programFile() { return QStringLiteral("norvane.exe"); }
    static QString programFileOld() { return QStringLiteral("norvane.old"); }

signals:
    void logLine(const QString& line);  // ChatLog
    // A header refused for what it carries (one line each, counted with the other receive errors).
    void refused(const QString& why);
    void downloadLogLine(const QString& line);  // the download log of the knowledge tab
    void captionText(const QString& text);  // the main window's caption ("Скачано:37")
    void sendRequested(const QByteArray& message);
    void infoblockStored(const QString& inib);
    // A program file is on its way: the update button shows it and is disabled.
    void programFileAnnounced();
    // The transfer ended early; the framer must stop counting its data.
    void abandoned();

private:
    bool open(const QString& target);
    void refuse(const QString& why);
    void discard();
    void progress(bool force);
    void close();
    void completeInfoblock();
    void completeFile();
    // The received record's fields as the table takes them; an empty text when they fit.
    QString fitRecord();

    const common::Clock& m_clock;
    knowledge::InfoblockTable* m_table = nullptr;
    QTimer* m_idle = nullptr;
    QElapsedTimer m_sinceProgress;
    std::unique_ptr<QSaveFile> m_file;
    TransferHeader m_header;
    knowledge::InfoblockRecord m_record;
    bool m_active = false;  // a header was taken; its data is being counted
    bool m_discard = false;  // refused: data is counted and dropped
    QString m_fileName;
    qint64 m_size = 0;
    qint64 m_received = 0;
};

}  // namespace net
