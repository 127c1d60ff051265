// The storage upload of a component's picture beside its lower bound, in
// one process, to the same storage double on 127.0.0.1 (which checks the
// signatures of both): S3Upload's HEAD for the region, signing and PUT of a
// 4 MB JPEG-sized body, against a bare QNetworkAccessManager HEAD and PUT of
// the same bytes with the same headers, signed once beforehand. Before
// timing, both objects are read back and compared with the bytes sent. The
// picture itself has its pair in ComponentRenderBench.cpp.
#include "bench/SideBySide.h"
#include "delivery/storage/S3Upload.h"
#include "tests/support/storage/StorageDouble.h"

#include <QGuiApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

const QByteArray kAccess = "AKIABENCH";
const QByteArray kSecret = "bench-secret";
const QByteArray kToken = "bench-token";
constexpr int kBodyBytes = 4 * 1024 * 1024;

storagetest::StorageDouble* g_storage = nullptr;

QByteArray Body() {
    QByteArray bytes(kBodyBytes, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 2654435761u) >> 24);
    return bytes;
}

S3Upload MakeUpload(const std::shared_ptr<QNetworkAccessManager>& manager, const QString& key, const QByteArray& body) {
    return S3Upload(manager, {kAccess, kSecret, kToken, QStringLiteral("photos")}, g_storage->Endpoint(), key,
                    QStringLiteral("Order 12-5.jpg"), {"image/jpeg", body});
}

// The finished reply's status; 0 when it failed.
int Run(QNetworkReply* reply) {
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    const int status = reply->error() == QNetworkReply::NoError
                               ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()
                               : 0;
    reply->deleteLater();
    return status;
}

// The bare side: HEAD of the bucket's root, then the PUT with the headers
// S3Upload would send (signed once, before timing).
class BareUpload {
public:
    BareUpload(QNetworkAccessManager& manager, const QString& key, const QByteArray& body)
        : m_manager(manager), m_body(body) {
        const S3Upload upload = MakeUpload(nullptr, key, body);
        const S3Date date = S3Date::Now();
        S3HeaderList headers{{"Content-Type", "image/jpeg"},
                             {"x-amz-date", date.amzDate},
                             {"Content-Disposition", S3Upload::ContentDisposition(QStringLiteral("Order 12-5.jpg"))}};
        upload.Sign("us-east-1", "PUT", date, headers, S3HeaderList());
        m_put = QNetworkRequest(upload.Url());
        for (const auto& [name, value] : headers)
            m_put.setRawHeader(name.toLower(), value);
        m_head = QNetworkRequest(QUrl(g_storage->Endpoint() + QStringLiteral("/photos")));
    }
    bool Send() { return Run(m_manager.head(m_head)) == 200 && Run(m_manager.put(m_put, m_body)) == 200; }

private:
    QNetworkAccessManager& m_manager;
    QByteArray m_body;
    QNetworkRequest m_head;
    QNetworkRequest m_put;
};

QByteArray Fetch(QNetworkAccessManager& manager, const QUrl& url) {
    QNetworkReply* reply = manager.get(QNetworkRequest(url));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray bytes = reply->readAll();
    reply->deleteLater();
    return bytes;
}

void BM_SignedUploadVsBareHeadPut(benchmark::State& state) {
    const QByteArray body = Body();
    auto manager = std::make_shared<QNetworkAccessManager>();
    BareUpload bare(*manager, QStringLiteral("bare-12-5.jpg"), body);
    S3Upload ours = MakeUpload(manager, QStringLiteral("ours-12-5.jpg"), body);
    if (!bare.Send() || ours.Put([](float) {}) != S3Upload::Outcome::Uploaded || Fetch(*manager, ours.Url()) != body ||
        Fetch(*manager, QUrl(g_storage->Endpoint() + QStringLiteral("/photos/bare-12-5.jpg"))) != body) {
        state.SkipWithError("the uploads did not store the same bytes");
        return;
    }
    SideBySide pair(state);
    for (auto _ : state) {
        pair.Ours([&] { ours.Put([](float) {}); });
        pair.Bound([&] { bare.Send(); });
    }
}

} // namespace

BENCHMARK(BM_SignedUploadVsBareHeadPut)->Unit(benchmark::kMillisecond)->UseManualTime();

// The component picture's pair (ComponentRenderBench.cpp): its pictures.
void MakeComponentPictures();

int main(int argc, char** argv) {
    // The picture's pair draws into images; no display is used.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    MakeComponentPictures();
    storagetest::StorageSetup setup;
    setup.keys.insert(QString::fromLatin1(kAccess), QString::fromLatin1(kSecret));
    storagetest::StorageDouble storage(setup);
    if (!storage.IsRunning()) {
        std::fprintf(stderr, "The storage double did not start\n");
        return 1;
    }
    g_storage = &storage;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
