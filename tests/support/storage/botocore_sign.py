#!/usr/bin/python3
"""botocore's own S3 signature of one request, for comparing signers.

Reads JSON from stdin: method, origin ("scheme://host[:port]"), path (decoded;
botocore encodes it as its S3 client does), headers (a list of
[name, value]), access, secret, token (may be empty), region, amz_date. Prints
JSON: canonical_request, string_to_sign, authorization, and the headers as
botocore leaves them."""
import json
import sys

from botocore.auth import S3SigV4Auth
from botocore.awsrequest import AWSRequest
from botocore.config import Config
from botocore.credentials import Credentials
from botocore.utils import percent_encode


def main():
    given = json.load(sys.stdin)
    url = given["origin"] + percent_encode(given["path"], safe="/~")
    request = AWSRequest(method=given["method"], url=url, data=b"")
    for name, value in given["headers"]:
        request.headers[name] = value
    # The payload is not signed, as for an upload over TLS.
    request.context["client_config"] = Config(s3={"payload_signing_enabled": False})
    request.context["timestamp"] = given["amz_date"]
    credentials = Credentials(given["access"], given["secret"], given["token"] or None)
    signer = S3SigV4Auth(credentials, "s3", given["region"])
    # add_auth without its clock: the same steps at the given time.
    signer._modify_request_before_signing(request)
    canonical = signer.canonical_request(request)
    to_sign = signer.string_to_sign(request, canonical)
    signature = signer.signature(to_sign, request)
    signer._inject_signature_to_request(request, signature)
    json.dump({"canonical_request": canonical, "string_to_sign": to_sign,
               "authorization": request.headers["Authorization"],
               "headers": [[k, v] for k, v in request.headers.items()]}, sys.stdout)


if __name__ == "__main__":
    main()
