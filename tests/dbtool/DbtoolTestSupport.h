#pragma once

#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

// Reads a folder's database on a connection of its own.
class FolderDb
{
public:
    explicit FolderDb(const QString &folder)
    {
        m_database.setFolder(folder);
        m_database.connect();
    }

    QVariant scalar(const QString &sql)
    {
        db::Query query(m_database);
        query.setSql(sql);
        if (!query.open().ok())
            ADD_FAILURE() << query.lastError().toStdString();
        return query.value(0);
    }
    int count(const QString &table) { return scalar("select count(*) from " + table).toInt(); }
    bool execute(const QString &sql) { return m_database.execute(sql).ok(); }

    // Every entry of sqlite_master, sorted, to compare two schemas.
    QStringList schema()
    {
        db::Query query(m_database);
        query.setSql("select type, name, tbl_name, sql from sqlite_master order by type, name");
        QStringList out;
        if (!query.open().ok())
            ADD_FAILURE() << query.lastError().toStdString();
        for (query.first(); !query.eof(); query.next())
            out << QStringList{query.value(0).toString(), query.value(1).toString(),
                               query.value(2).toString(), query.value(3).toString()}
                       .join('|');
        return out;
    }

    db::Database m_database;
};
