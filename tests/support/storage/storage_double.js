'use strict';
// The storage bucket's stand-in for the tests: s3rver keeps the buckets and
// objects in a folder; in front of it, on 127.0.0.1 and a port the system
// picks, this server checks every request signed with AWS4-HMAC-SHA256
// against the secrets it was given (s3rver itself checks only the key id),
// adds x-amz-bucket-region to the HEAD of a bucket that exists (s3rver sends
// none), and plays the failures the tests ask for.
//
//   node storage_double.js --directory DIR --region R --bucket B ... \
//        --key ID=SECRET ... [--stall BUCKET] [--redirect BUCKET=ORIGIN] [--port N]
//
// It prints "PORT <n>" once it listens (on port N when given), and ends when
// stdin closes.
const crypto = require('crypto');
const http = require('http');
const S3rver = require('s3rver');
const AWSAccount = require('s3rver/lib/models/account');

function parseArguments(argv) {
  const options = { buckets: [], keys: new Map(), stall: new Set(), redirect: new Map(), region: 'us-east-1', port: 0 };
  for (let i = 0; i + 1 < argv.length; i += 2) {
    const [name, value] = [argv[i], argv[i + 1]];
    const pair = () => [value.slice(0, value.indexOf('=')), value.slice(value.indexOf('=') + 1)];
    if (name === '--directory') options.directory = value;
    else if (name === '--region') options.region = value;
    else if (name === '--bucket') options.buckets.push(value);
    else if (name === '--key') options.keys.set(...pair());
    else if (name === '--stall') options.stall.add(value);
    else if (name === '--redirect') options.redirect.set(...pair());
    else if (name === '--port') options.port = Number(value);
    else throw new Error('unknown argument ' + name);
  }
  return options;
}

function hmac(key, text) {
  return crypto.createHmac('sha256', key).update(text, 'utf8').digest();
}

function encodeRfc3986(text) {
  return encodeURIComponent(text).replace(/[!'()*]/g, c => '%' + c.charCodeAt(0).toString(16).toUpperCase());
}

// The signature the request should carry, or an error text.
function expectedSignature(request, secrets) {
  const header = request.headers.authorization || '';
  const match = /^AWS4-HMAC-SHA256 Credential=([^/]+)\/(\d{8})\/([^/]+)\/s3\/aws4_request, ?SignedHeaders=([^,]+), ?Signature=([0-9a-f]{64})$/.exec(header);
  if (!match) return { error: 'malformed Authorization' };
  const [, keyId, dateStamp, region, signedHeaders, signature] = match;
  if (!secrets.has(keyId)) return { error: 'unknown key ' + keyId };
  const [rawPath, rawQuery] = request.url.split('?');
  const path = rawPath.split('/').map(segment => encodeRfc3986(decodeURIComponent(segment))).join('/');
  const query = (rawQuery || '').split('&').filter(Boolean).sort().join('&');
  const names = signedHeaders.split(';');
  const headers = names.map(name => name + ':' + String(request.headers[name] || '').trim().replace(/ +/g, ' ') + '\n').join('');
  const payload = request.headers['x-amz-content-sha256'] || '';
  const canonical = [request.method, path, query, headers, signedHeaders, payload].join('\n');
  const amzDate = request.headers['x-amz-date'] || '';
  const scope = `${dateStamp}/${region}/s3/aws4_request`;
  const toSign = ['AWS4-HMAC-SHA256', amzDate, scope, crypto.createHash('sha256').update(canonical, 'utf8').digest('hex')].join('\n');
  let key = Buffer.from('AWS4' + secrets.get(keyId), 'utf8');
  for (const part of [dateStamp, region, 's3', 'aws4_request']) key = hmac(key, part);
  const expected = crypto.createHmac('sha256', key).update(toSign, 'utf8').digest('hex');
  return expected === signature ? {} : { error: 'SignatureDoesNotMatch' };
}

// s3rver's router matches no empty path segment, so a key holding "//" or
// beginning with "/" would not be found: the key reaches it as one segment,
// its slashes encoded, which the router decodes. Called after the signature
// was checked on the path as sent.
function keyAsOneSegment(request) {
  const queryAt = request.url.indexOf('?');
  const path = queryAt < 0 ? request.url : request.url.slice(0, queryAt);
  const segments = path.split('/');
  if (segments.length > 3)
    request.url = ['', segments[1], segments.slice(2).join('%2F')].join('/') + (queryAt < 0 ? '' : request.url.slice(queryAt));
}

function answer(response, status, headers, body) {
  response.writeHead(status, headers);
  response.end(body || '');
}

async function main() {
  const options = parseArguments(process.argv.slice(2));
  const s3rver = new S3rver({
    directory: options.directory,
    silent: true,
    configureBuckets: options.buckets.map(name => ({ name })),
  });
  for (const [id, secret] of options.keys) AWSAccount.DUMMY_ACCOUNT.createKeyPair(id, secret);
  await s3rver.configureBuckets();
  const handle = s3rver.callback();

  const server = http.createServer((request, response) => {
    const bucket = decodeURIComponent(request.url.split('?')[0].split('/')[1] || '');
    if (request.headers.authorization) {
      const check = expectedSignature(request, options.keys);
      if (check.error) {
        request.resume();
        return answer(response, 403, { 'Content-Type': 'application/xml' },
          `<?xml version="1.0" encoding="UTF-8"?><Error><Code>SignatureDoesNotMatch</Code><Message>${check.error}</Message></Error>`);
      }
    }
    if (request.method === 'PUT' && options.stall.has(bucket)) {
      request.resume(); // takes the body, never answers
      return;
    }
    if (request.method === 'PUT' && options.redirect.has(bucket)) {
      request.resume();
      return answer(response, 307, { Location: options.redirect.get(bucket) + request.url });
    }
    if (request.method === 'HEAD' && request.url.split('?')[0].split('/').filter(Boolean).length === 1) {
      const writeHead = response.writeHead.bind(response);
      response.writeHead = (status, ...rest) => {
        if (status === 200) response.setHeader('x-amz-bucket-region', options.region);
        return writeHead(status, ...rest);
      };
    }
    keyAsOneSegment(request);
    return handle(request, response);
  });
  server.on('error', error => {
    process.stderr.write(String(error) + '\n');
    process.exit(1);
  });
  server.listen(options.port, '127.0.0.1', () => process.stdout.write(`PORT ${server.address().port}\n`));
  process.stdin.on('end', () => process.exit(0));
  process.stdin.resume();
}

main().catch(error => {
  process.stderr.write(String(error && error.stack || error) + '\n');
  process.exit(1);
});
