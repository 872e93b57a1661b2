// The script form of the coin generator's listing.
#include "tessary/core/report.h"

#include "tessary/core/hashbase.h"

#include <QTextStream>

namespace tessary {

int runReport(const QString& folder, QTextStream& out, QTextStream& err)
{
    HashBase base;
    const LoadResult loaded = base.LoadHashBase(folder);
    for (const QString& note : loaded.notes)
        err << note << '\n';
    err.flush();
    // The notes are printed even when the folder is missing, before exit code 1 is returned.
    if (loaded.folderMissing)
        return kReportFolderMissing;
    const qint64 passes = base.SortEntries();
    const Listing listing = base.ListByLevel();

    out << "entries " << base.entryCount() << '\n';
    out << "passes " << passes << '\n';
    for (int tab = 0; tab < kListedLevels && listing.top >= 0; ++tab) {
        const int level = listing.levelOfTab(tab);
        // levelOfTab keeps counting down past 0. For example, with top = 5, tab 6 gives -1 and
        // ends the output.
        if (level < 0)
            break;
        const auto& rows = listing.rows[static_cast<size_t>(tab)];
        out << "level " << level << " count " << rows.size() << '\n';
        for (uint32_t i : rows) {
            const Entry& e = base.entry(i);
            out << level << ' ' << common::Hex128(e.key) << ' ' << common::Hex128(e.hash) << '\n';
        }
    }
    out.flush();
    // Unreadable files give code 2 only after everything readable has been listed.
    return loaded.unreadable > 0 ? kReportFilesUnread : 0;
}

}  // namespace tessary
