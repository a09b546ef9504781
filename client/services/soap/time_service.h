// Schema of the time service: "ns1:current" with no children answers "ns1:currentResponse"
// with the server's local date and time "YYYY-MM-DD HH:MM:SS" in "result".
//gsoap ns1 service name: TimeService
//gsoap ns1 service namespace: http://127.0.0.1:10700/time.wsdl
//gsoap ns1 service location: http://127.0.0.1:10700/time.wsdl
//gsoap ns1 schema namespace: http://127.0.0.1:10700/time.wsdl
//gsoap ns1 schema elementForm: unqualified
//gsoap ns1 service style: document
//gsoap ns1 service encoding: literal
#import "stl.h"

class _ns1__current { public: struct soap* soap; };
class _ns1__currentResponse { public: std::string* result 0; struct soap* soap; };

//gsoap ns1 service method-action: current ""
int __ns1__current(_ns1__current* ns1__current, _ns1__currentResponse* ns1__currentResponse);
