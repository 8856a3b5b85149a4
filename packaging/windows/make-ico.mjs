// Packs square PNG images into one Windows icon (.ico): Windows Vista and later read PNG-coded
// images inside an icon as they are, so no pixel is converted.
// Usage: node make-ico.mjs out.ico 16.png 32.png ...

import { readFileSync, writeFileSync } from 'node:fs';

const [out, ...inputs] = process.argv.slice(2);
if (!out || inputs.length === 0) {
  console.error('usage: node make-ico.mjs out.ico image.png...');
  process.exit(2);
}
const PNG_SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
const images = inputs.map((file) => {
  const data = readFileSync(file);
  if (!data.subarray(0, 8).equals(PNG_SIGNATURE)) throw new Error(`${file} is not a PNG`);
  // The IHDR chunk comes first: width and height at bytes 16 and 20.
  const width = data.readUInt32BE(16);
  const height = data.readUInt32BE(20);
  if (width !== height || width > 256) throw new Error(`${file}: ${width}x${height}`);
  return { data, size: width };
});

const header = Buffer.alloc(6);
header.writeUInt16LE(0, 0); // reserved
header.writeUInt16LE(1, 2); // an icon, not a cursor
header.writeUInt16LE(images.length, 4);
const entries = Buffer.alloc(16 * images.length);
let offset = header.length + entries.length;
images.forEach(({ data, size }, i) => {
  const at = 16 * i;
  entries.writeUInt8(size === 256 ? 0 : size, at); // 0 stands for 256
  entries.writeUInt8(size === 256 ? 0 : size, at + 1);
  entries.writeUInt8(0, at + 2); // no palette
  entries.writeUInt8(0, at + 3);
  entries.writeUInt16LE(1, at + 4); // colour planes
  entries.writeUInt16LE(32, at + 6); // bits per pixel
  entries.writeUInt32LE(data.length, at + 8);
  entries.writeUInt32LE(offset, at + 12);
  offset += data.length;
});
writeFileSync(out, Buffer.concat([header, entries, ...images.map((image) => image.data)]));
