// Schema of the bar history service: one request and one response element per period,
// document/literal SOAP 1.1, children unqualified. soapcpp2 generates the proxy (client) and the
// service (demo exchange) from this file.
//gsoap ns1 service name: KChartData
//gsoap ns1 service namespace: http://127.0.0.1:10689/server.wsdl
//gsoap ns1 service location: http://127.0.0.1:10689/server.wsdl
//gsoap ns1 schema namespace: http://127.0.0.1:10689/server.wsdl
//gsoap ns1 schema elementForm: unqualified
//gsoap ns1 service style: document
//gsoap ns1 service encoding: literal
#import "stl.h"

class _ns1__onemin { public: int sdate 1; int edate 1; std::string* type 0; struct soap* soap; };
class _ns1__oneminResponse { public: std::string* result 0; struct soap* soap; };
class _ns1__threemin { public: int sdate 1; int edate 1; std::string* type 0; struct soap* soap; };
class _ns1__threeminResponse { public: std::string* result 0; struct soap* soap; };
class _ns1__fivemin { public: int sdate 1; int edate 1; std::string* type 0; struct soap* soap; };
class _ns1__fiveminResponse { public: std::string* result 0; struct soap* soap; };
class _ns1__tenmin { public: int sdate 1; int edate 1; std::string* type 0; struct soap* soap; };
class _ns1__tenminResponse { public: std::string* result 0; struct soap* soap; };
class _ns1__fifteenmin { public: int sdate 1; int edate 1; std::string* type 0; struct soap* soap; };
class _ns1__fifteenminResponse { public: std::string* result 0; struct soap* soap; };
class _ns1__thirtymin { public: int sdate 1; int edate 1; std::string* type 0; struct soap* soap; };
class _ns1__thirtyminResponse { public: std::string* result 0; struct soap* soap; };
class _ns1__sixtymin { public: int sdate 1; int edate 1; std::string* type 0; struct soap* soap; };
class _ns1__sixtyminResponse { public: std::string* result 0; struct soap* soap; };
class _ns1__oneday { public: int sdate 1; int edate 1; std::string* type 0; struct soap* soap; };
class _ns1__onedayResponse { public: std::string* result 0; struct soap* soap; };

//gsoap ns1 service method-action: onemin ""
int __ns1__onemin(_ns1__onemin* ns1__onemin, _ns1__oneminResponse* ns1__oneminResponse);
//gsoap ns1 service method-action: threemin ""
int __ns1__threemin(_ns1__threemin* ns1__threemin, _ns1__threeminResponse* ns1__threeminResponse);
//gsoap ns1 service method-action: fivemin ""
int __ns1__fivemin(_ns1__fivemin* ns1__fivemin, _ns1__fiveminResponse* ns1__fiveminResponse);
//gsoap ns1 service method-action: tenmin ""
int __ns1__tenmin(_ns1__tenmin* ns1__tenmin, _ns1__tenminResponse* ns1__tenminResponse);
//gsoap ns1 service method-action: fifteenmin ""
int __ns1__fifteenmin(_ns1__fifteenmin* ns1__fifteenmin, _ns1__fifteenminResponse* ns1__fifteenminResponse);
//gsoap ns1 service method-action: thirtymin ""
int __ns1__thirtymin(_ns1__thirtymin* ns1__thirtymin, _ns1__thirtyminResponse* ns1__thirtyminResponse);
//gsoap ns1 service method-action: sixtymin ""
int __ns1__sixtymin(_ns1__sixtymin* ns1__sixtymin, _ns1__sixtyminResponse* ns1__sixtyminResponse);
//gsoap ns1 service method-action: oneday ""
int __ns1__oneday(_ns1__oneday* ns1__oneday, _ns1__onedayResponse* ns1__onedayResponse);
