/*
 * Fetches one address asynchronously and ends each request in the downloaded() signal, keeping the
 * bytes only of a complete reply within the size limit.
 */
#include "shell/file_downloader.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace
{

const char *const kTooLarge = "tooLarge";

} // namespace

FileDownloader::FileDownloader(const QUrl &address, QObject *parent) : QObject(parent)
{
    connect(&m_WebCtrl, &QNetworkAccessManager::finished, this, &FileDownloader::fileDownloaded);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        // Reported like a failed request, once the caller has connected.
        QMetaObject::invokeMethod(this, &FileDownloader::downloaded, Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request(address);
    request.setTransferTimeout(kTimeoutMs);
    QNetworkReply *reply = m_WebCtrl.get(request);
    // The total is -1 while the server names no length, so the received count is checked too. The
    // mark is set before abort(), because abort() itself emits finished and so runs
    // fileDownloaded.
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64 total) {
        if (received > kMaxBytes || total > kMaxBytes) {
            reply->setProperty(kTooLarge, true);
            reply->abort();
        }
    });
}

void FileDownloader::fileDownloaded(QNetworkReply *pReply)
{
    const bool complete = pReply->error() == QNetworkReply::NoError && !pReply->property(kTooLarge).toBool();
    // Reading one byte past the limit tells a full reply from an oversized one: 65536 bytes are
    // kept, 65537 are dropped.
    m_DownloadedData = complete ? pReply->read(kMaxBytes + 1) : QByteArray();
    if (m_DownloadedData.size() > kMaxBytes)
        m_DownloadedData.clear();
    pReply->deleteLater();
    emit downloaded();
}
