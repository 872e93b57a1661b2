// Reading infoblock documents off the window's thread.
#include "knowledge/documentloader.h"

#include "common/documentprefix.h"

namespace knowledge {

// The worker has no parent so it can be moved to the thread; the destructor deletes it.
DocumentLoader::DocumentLoader(QObject* parent) : QObject(parent), m_worker(new QObject)
{
    m_thread.setObjectName(QStringLiteral("DocumentLoader"));
    m_worker->moveToThread(&m_thread);
}

DocumentLoader::~DocumentLoader()
{
    // Serials start at 1, so zero fails every queued job's check.
    m_latest.store(0);  // a read not yet started is skipped
    m_thread.quit();
    m_thread.wait();
    // Deleted only after wait, when no job can still run on it.
    delete m_worker;
}

void DocumentLoader::request(const QString& inib, const QString& file)
{
    // Started on the first request, not at construction.
    if (!m_thread.isRunning())
        m_thread.start();
    // fetch_add returns the old value, so serials run 1, 2, 3 and so on.
    const quint64 serial = m_latest.fetch_add(1) + 1;
    m_pending = true;
    QMetaObject::invokeMethod(
        m_worker,
        [this, serial, inib, file] {
            if (m_latest.load() != serial)
                return;  // superseded before it started
            const common::DocumentPrefix prefix = common::readDocumentPrefix(file);
            Document d{inib, file, prefix.text, prefix.totalBytes, prefix.shownBytes, prefix.cut, prefix.error};
            // Checked again after the read, so a superseded document is not queued back.
            if (m_latest.load() != serial)
                return;
            QMetaObject::invokeMethod(
                this,
                [this, serial, d = std::move(d)] {
                    if (m_latest.load() != serial)
                        return;
                    // Only the latest answer clears pending; superseded ones return before this.
                    m_pending = false;
                    emit loaded(d);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

}  // namespace knowledge
