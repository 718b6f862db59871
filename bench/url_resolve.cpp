// What a page's links cost to resolve: the href property of every link of a page of 200 links
// under a <base href>, written as pages write them (absolute, root-relative, relative, with
// queries, fragments, escapes and dot segments), and the navigation a click on each would start.
#include "browser/builtin/dom/HtmlDocument.h"
#include "page/Document.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QUrl>

namespace {

constexpr const char *Hrefs[] = {
    "/docs/guide/intro.html",
    "getting-started.html#install",
    "../reference/api.html?lang=en&version=2",
    "https://example.org/path/to/page",
    "//cdn.example.net/lib/v1.2/file.js",
    "#section-3",
    "?page=2",
    "./chapter/5/",
    "/search?q=caf%C3%A9+cr%C3%A8me&sort=desc",
    "https://www.Example.COM:443/a/./b/../c/%7Euser/",
    "mailto:someone@example.org",
    "http://127.0.0.1:8080/status",
    "  /spaces/around  ",
    "/p%61th/with%20escapes/",
    "https://docs.example.org/en/latest/api/module.html#module.function",
    "releases/2024/notes.html",
    "/a/very/long/path/that/goes/on/and/on/through/many/segments/of/the/site/index.html",
    "https://user:secret@example.org/private/",
    "javascript:void(0)",
    "/wiki/Caf%C3%A9",
};

[[nodiscard]] QByteArray pageOfLinks()
{
    QByteArray html = "<!DOCTYPE html><html><head><base href=\"https://docs.example.org/en/stable/guide/\"></head><body>";
    for (int i = 0; i < 200; ++i)
        html += QByteArray("<a href=\"") + Hrefs[i % std::size(Hrefs)] + "\">link " + QByteArray::number(i) + "</a>\n";
    return html + "</body></html>";
}

void BM_LinkHrefProperties(benchmark::State &state)
{
    const auto document = buildHtmlDocument(pageOfLinks(), "text/html; charset=utf-8",
                                            QUrl("https://docs.example.org/en/stable/index.html"), {});
    const auto links = document->links();
    for (auto _ : state) {
        for (int i = 0; i < links->length(); ++i)
            benchmark::DoNotOptimize(links->item(i)->href());
    }
    state.SetItemsProcessed(state.iterations() * links->length());
}
BENCHMARK(BM_LinkHrefProperties)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
