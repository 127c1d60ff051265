#pragma once
// The storage credentials the portal hands out for one upload
// ("yxo/DigitalDeliveryParameters"): the attributes of the first "s3"
// element under the answer's root. They live only as long as the upload.
#include "base/net/HttpMessages.h"
#include "delivery/storage/S3Upload.h"

// A reply other than status 200 with the content type exactly "text/xml", or
// a body that is not XML, throws QuenvarDigitalDeliveryException "Unable to get S3
// parameters." followed by a blank and the reply's error text. A missing
// attribute gives an empty value.
S3Credentials ParseS3Parameters(const HttpResponse& reply);
