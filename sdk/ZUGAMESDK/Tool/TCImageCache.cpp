// The SDK's image cache; see TCImageCache.h.
#include "sdk/ZUGAMESDK/Tool/TCImageCache.h"

#include "sdk/ZUGAMESDK/NetWorkManager/SDKHttp.h"

// Keeps downloaded pictures in memory and hands them to the image views that wait for them.
// setImage answers from m_kImages, or notes the view's URL in m_kWanted and calls fetch; the reply
// reaches arrived, which stores the picture and serves the waiting views. m_kFetching holds a URL
// from fetch until arrived, so several views asking for the same one share a request.
TCImageCache& TCImageCache::shared() {
    static TCImageCache cache;
    return cache;
}

std::shared_ptr<const oskit::Image> TCImageCache::imageForURL(const std::string& url) const {
    auto it = m_kImages.find(url);
    return it == m_kImages.end() ? nullptr : it->second;
}

void TCImageCache::clear() {
    m_kImages.clear();
    m_kWanted.clear();
    m_kFetching.clear();
}

void TCImageCache::setImage(const std::shared_ptr<oskit::ImageView>& view, const std::string& url,
                            std::shared_ptr<const oskit::Image> placeholder) {
    if (!view) return;
    std::erase_if(m_kWanted, [](const auto& entry) { return entry.first.expired(); });
    if (std::shared_ptr<const oskit::Image> kept = imageForURL(url)) {
        // An older wish must go too, or its late reply would replace the picture shown here.
        m_kWanted.erase(view);
        view->setImage(std::move(kept));
        return;
    }
    // Placeholder and wish are in place before the fetch, so even an immediate reply finds the
    // view waiting and is not painted over.
    view->setImage(std::move(placeholder));
    m_kWanted[view] = url;
    fetch(url);
}

void TCImageCache::fetch(const std::string& url) {
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) return;
    if (!m_kFetching.insert(url).second) return;
    SDKHttp::Request request;
    request.url = url;
    request.method = "GET";
    request.timeoutSeconds = 30;
    SDKHttp::shared().send(std::move(request), [url](const SDKHttp::Response& response) {
        std::shared_ptr<const oskit::Image> image;
        if (response.reached && response.status >= 200 && response.status <= 299) {
            image = oskit::Image::withData(response.body);
        }
        shared().arrived(url, std::move(image));
    });
}

void TCImageCache::arrived(const std::string& url, std::shared_ptr<const oskit::Image> image) {
    // Cleared before the null check, so a URL that failed can be requested again. Its views stay
    // in m_kWanted and are served if a later request succeeds.
    m_kFetching.erase(url);
    if (!image) return;
    m_kImages[url] = image;
    for (auto it = m_kWanted.begin(); it != m_kWanted.end();) {
        std::shared_ptr<oskit::ImageView> view = it->first.lock();
        if (view && it->second == url) view->setImage(image);
        if (!view || it->second == url) {
            it = m_kWanted.erase(it);
        } else {
            ++it;
        }
    }
}
