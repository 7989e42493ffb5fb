#pragma once
// One small text file fetched with an HTTP GET, started at construction; downloaded()
// reports the end, successful or not. What comes from the server is untrusted: only
// http and https addresses are asked, a reply larger than kMaxBytes or one that ends in
// an error (a failed connection, an HTTP error status, a time-out) leaves nothing, and
// the bytes are only handed out, never interpreted here.

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

class QNetworkReply;

class FileDownloader : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 kMaxBytes = 64 * 1024;
    // A server that stops answering ends the request after this time.
    static constexpr int kTimeoutMs = 15000;

    FileDownloader(const QUrl &address, QObject *parent = nullptr);

    // The bytes of a complete reply; empty until then and after a failure.
    QByteArray downloadedData() const { return m_DownloadedData; }

signals:
    void downloaded();

private slots:
    void fileDownloaded(QNetworkReply *pReply);

private:
    QNetworkAccessManager m_WebCtrl;
    QByteArray m_DownloadedData;
};
