#!/usr/bin/python3
"""Reads one object back from the storage double with botocore.

Arguments: endpoint access secret bucket key. Prints JSON: the body in
Base64, ContentDisposition, ContentType and ContentLength."""
import base64
import json
import sys

import botocore.session
from botocore.config import Config


def main():
    endpoint, access, secret, bucket, key = sys.argv[1:6]
    client = botocore.session.get_session().create_client(
        "s3", region_name="us-east-1", endpoint_url=endpoint, aws_access_key_id=access,
        aws_secret_access_key=secret, config=Config(s3={"addressing_style": "path"}))
    answer = client.get_object(Bucket=bucket, Key=key)
    json.dump({"body": base64.b64encode(answer["Body"].read()).decode("ascii"),
               "ContentDisposition": answer.get("ContentDisposition", ""),
               "ContentType": answer.get("ContentType", ""),
               "ContentLength": answer.get("ContentLength", 0)}, sys.stdout)


if __name__ == "__main__":
    main()
