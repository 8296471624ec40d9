#pragma once
// The SDK's image cache: pictures fetched from http and https URLs (libcurl, through
// SDKHttp), kept in memory by URL for the life of the process. Each image view shows
// what it asked for last: a reply for an older URL, or for a view that is gone, only
// fills the cache. Only PNG replies with a status of 200 to 299 are kept; others leave
// the placeholder. Main thread.
#include <map>
#include <set>
#include <memory>
#include <string>

#include "oskit/Image.h"
#include "oskit/ImageView.h"

class TCImageCache {
public:
    static TCImageCache& shared();

    // The view shows the URL's picture: at once when it is kept, else the placeholder
    // (which may be null) until the picture has come.
    void setImage(const std::shared_ptr<oskit::ImageView>& view, const std::string& url,
                  std::shared_ptr<const oskit::Image> placeholder);
    // The picture kept for the URL, or null.
    std::shared_ptr<const oskit::Image> imageForURL(const std::string& url) const;
    // The view no longer waits for a picture.
    void forget(const std::shared_ptr<oskit::ImageView>& view) { m_kWanted.erase(view); }
    // Forgets what was kept and what views wait for.
    void clear();

private:
    TCImageCache() = default;
    void fetch(const std::string& url);
    void arrived(const std::string& url, std::shared_ptr<const oskit::Image> image);

    std::map<std::string, std::shared_ptr<const oskit::Image>> m_kImages;
    std::set<std::string> m_kFetching;  // URLs whose reply has not come yet
    // The URL each view asked for last.
    std::map<std::weak_ptr<oskit::ImageView>, std::string, std::owner_less<>> m_kWanted;
};
