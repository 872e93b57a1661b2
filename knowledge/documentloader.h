// Reads infoblock documents off the window's thread; the latest request wins.
#pragma once

#include <QObject>
#include <QString>
#include <QThread>
#include <atomic>

namespace knowledge {

// An infoblock document as read for showing.
struct Document
{
    QString inib;
    QString file;
    QString text;  // the HTML source, cut when the file is too long to show whole
    qint64 totalBytes = 0;
    qint64 shownBytes = 0;
    bool cut = false;
    QString error;  // why an existing file could not be read
};

class DocumentLoader : public QObject
{
    Q_OBJECT
public:
    explicit DocumentLoader(QObject* parent = nullptr);
    // Waits for a read in progress (it reads a bounded prefix, so not for long).
    ~DocumentLoader() override;

    // Reads the file on the loader's thread and hands the document over with loaded().
    // A later request supersedes this one: a superseded document is never handed over.
    void request(const QString& inib, const QString& file);
    // A request has not been answered yet.
    bool pending() const { return m_pending; }

signals:
    void loaded(const knowledge::Document& document);

private:
    QThread m_thread;
    QObject* m_worker = nullptr;  // lives on m_thread
    std::atomic<quint64> m_latest{0};
    bool m_pending = false;
};

}  // namespace knowledge
