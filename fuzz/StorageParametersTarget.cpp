// The portal's answer with the storage parameters of an upload (XML in a
// 200 reply). QuenvarDigitalDeliveryException is the documented refusal.
#include "delivery/QuenvarDigitalDeliveryException.h"
#include "delivery/storage/S3Parameters.h"
#include "fuzz/FuzzBytes.h"
#include "fuzz/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    HttpResponse reply;
    reply.statusCode = 200;
    reply.statusText = "OK";
    reply.contentType = "text/xml";
    reply.body = fuzzBytes(data, size);
    try {
        ParseS3Parameters(reply);
    } catch (const QuenvarDigitalDeliveryException&) {
    }
    return 0;
}
