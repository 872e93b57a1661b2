// The large knowledge base the benchmarks share: a working folder with a table of infoblocks.
#pragma once

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "knowledge/knowledgebase.h"

// `n` infoblocks spread over 40 sections, every tenth one deleted, opened by a knowledge base.
// Made once per size, as a hundred thousand appends take a while; of() enters its folder.
struct BenchBase
{
    QTemporaryDir dir;
    QString previous = QDir::currentPath();
    std::unique_ptr<knowledge::KnowledgeBase> base;
    knowledge::KnowledgeBase& kb;

    explicit BenchBase(int n) : base(enter(dir)), kb(*base)
    {
        kb.openTable();
        knowledge::InfoblockTable& table = kb.table();
        QRandomGenerator rnd(7);
        for (int i = 0; i < n; ++i) {
            knowledge::InfoblockRecord r;
            r.id = QString::number(i % 10000);
            r.inib = knowledge::makeInib(rnd);
            r.dir = QStringLiteral("s%1.news.nrv").arg(i % 40);
            r.name = QStringLiteral("Инфоблок номер %1").arg(i);
            r.dateTimeCr = r.dateTimeUpd = QStringLiteral("45393.50000");
            table.append(r);
            if (i % 10 == 9)
                table.dbf().SetDeleted(true);
        }
    }
    ~BenchBase() { QDir::setCurrent(previous); }

    static BenchBase& of(int n)
    {
        static std::map<int, std::unique_ptr<BenchBase>> made;
        auto& b = made[n];
        if (!b)
            b = std::make_unique<BenchBase>(n);
        QDir::setCurrent(b->dir.path());
        return *b;
    }

private:
    static std::unique_ptr<knowledge::KnowledgeBase> enter(const QTemporaryDir& dir)
    {
        QDir::setCurrent(dir.path());
        QDir().mkpath(QStringLiteral("base"));
        return std::make_unique<knowledge::KnowledgeBase>();
    }
};
