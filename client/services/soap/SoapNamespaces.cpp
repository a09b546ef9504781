/*
 * Gives each SOAP context its own namespace table: the four standard rows of the default table, an
 * "ns1" row whose strings point into this object's members, and the all-null row that ends the
 * table.
 */
#include "client/services/soap/SoapNamespaces.h"

#include <stdsoap2.h>

namespace services {

SoapNamespaces::SoapNamespaces(const std::string& ns1Uri) : uri_(ns1Uri) {
    const auto scheme = uri_.find("://");
    const auto path = uri_.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    pattern_ = "http://*" + (path == std::string::npos ? std::string() : uri_.substr(path));
    table_ = new Namespace[6]{namespaces[0],
                              namespaces[1],
                              namespaces[2],
                              namespaces[3],
                              {"ns1", uri_.c_str(), pattern_.c_str(), nullptr},
                              {nullptr, nullptr, nullptr, nullptr}};
}

SoapNamespaces::~SoapNamespaces() {
    delete[] table_;
}

const Namespace* SoapNamespaces::table() const {
    return table_;
}

}  // namespace services
