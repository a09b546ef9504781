#pragma once

#include <string>

struct Namespace;

namespace services {

// The namespace table of a SOAP context whose "ns1" is `ns1Uri` (the service's WSDL address);
// incoming documents match any host and port with the same path. The table lives as long as the
// returned object.
class SoapNamespaces {
public:
    explicit SoapNamespaces(const std::string& ns1Uri);
    ~SoapNamespaces();
    SoapNamespaces(const SoapNamespaces&) = delete;
    SoapNamespaces& operator=(const SoapNamespaces&) = delete;

    const Namespace* table() const;

private:
    std::string uri_;
    std::string pattern_;
    Namespace* table_;
};

}  // namespace services
