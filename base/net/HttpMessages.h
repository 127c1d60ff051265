#pragma once
// What an HTTP request sends and what it gets back, as plain values.
#include <QByteArray>

enum class HttpVerb { Get = 0, Post = 2 };

struct HttpRequestBody {
    QByteArray contentType; // the Content-Type header; empty for none
    QByteArray data;        // the bytes after the headers; may be empty
};

struct HttpResponse {
    int statusCode = 0;
    QByteArray statusText;  // the reason phrase as the server sent it
    QByteArray contentType; // empty when the reply has none
    QByteArray body;        // the whole body
};

// A status of the 2xx class: the server took the request.
inline bool IsSuccessStatus(int status) {
    return status >= 200 && status < 300;
}
