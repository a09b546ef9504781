#include "client/services/soap/SoapNamespaces.h"

#include <stdsoap2.h>

// The run time's default table; every context of the program replaces it with its own.
SOAP_NMAC struct Namespace namespaces[] = {
    {"SOAP-ENV", "http://schemas.xmlsoap.org/soap/envelope/", "http://www.w3.org/*/soap-envelope", nullptr},
    {"SOAP-ENC", "http://schemas.xmlsoap.org/soap/encoding/", "http://www.w3.org/*/soap-encoding", nullptr},
    {"xsi", "http://www.w3.org/2001/XMLSchema-instance", "http://www.w3.org/*/XMLSchema-instance", nullptr},
    {"xsd", "http://www.w3.org/2001/XMLSchema", "http://www.w3.org/*/XMLSchema", nullptr},
    {nullptr, nullptr, nullptr, nullptr}};

namespace services {

SoapNamespaces::SoapNamespaces(const std::string& ns1Uri) : uri_(ns1Uri) {
    const auto scheme = uri_.find("://");
    const auto path = uri_.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    pattern_ = "http://*" + (path == std::string::npos ? std::string() : uri_.substr(path));
    table_ = new Namespace[6]{namespaces[0], namespaces[1], namespaces[2], namespaces[3],
                              {"ns1", uri_.c_str(), pattern_.c_str(), nullptr},
                              {nullptr, nullptr, nullptr, nullptr}};
}

SoapNamespaces::~SoapNamespaces() { delete[] table_; }

const Namespace* SoapNamespaces::table() const { return table_; }

}  // namespace services
