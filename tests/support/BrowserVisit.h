/*
 * Makes a single blocking GET and returns its outcome, leaving a redirect's target in `location`
 * for the test to check or visit next.
 */
#pragma once

#include "support/RunTask.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace keldra::test {

// One request as a browser would make it, redirects not followed.
struct BrowserVisit {
    // Stays 0 when no HTTP answer came; `error` then tells why.
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QUrl location;
    QByteArray body;
};

inline BrowserVisit visit(const QUrl& url)
{
    QNetworkAccessManager browser;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Declared after the manager, so the reply is destroyed before it.
    std::unique_ptr<QNetworkReply> reply(browser.get(request));
    EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }));
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->error(),
            QUrl::fromEncoded(reply->rawHeader("Location")), reply->readAll()};
}

} // namespace keldra::test
