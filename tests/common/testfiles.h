// Whole files in the tests: read back for a comparison, and written with the folders they need.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTest>

// What the file holds; "<missing>" when it cannot be opened, so that a comparison says so.
inline QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// `path`, written with "/", as the program writes a path into a file or a message: with the
// system's separator ("\\" on Windows, as QDir::toNativeSeparators gives it).
inline QByteArray NativePath(const QByteArray &path)
{
    return QDir::toNativeSeparators(QString::fromUtf8(path)).toUtf8();
}

// `bytes` as the whole file at `path`, its folders made when missing.
inline void WriteFile(const QString &path, const QByteArray &bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}
