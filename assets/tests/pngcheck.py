"""A strict reader of PNG structure (no third-party modules): signature,
chunk CRCs, IHDR, and that the image data inflates to exactly the size the
header promises."""
import struct
import zlib

SIG = b'\x89PNG\r\n\x1a\n'
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


class PngError(Exception):
    pass


def read_png_info(path):
    """Returns (width, height, colour_type) or raises PngError."""
    with open(path, 'rb') as f:
        data = f.read()
    if not data.startswith(SIG):
        raise PngError('not a PNG signature')
    pos = len(SIG)
    ihdr = None
    idat = []
    seen_end = False
    while pos < len(data):
        if pos + 8 > len(data):
            raise PngError('truncated chunk header')
        length, ctype = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if len(body) != length or pos + 12 + length > len(data):
            raise PngError('truncated %r chunk' % ctype)
        crc = struct.unpack('>I', data[pos + 8 + length:pos + 12 + length])[0]
        if zlib.crc32(ctype + body) & 0xffffffff != crc:
            raise PngError('bad CRC in %r chunk' % ctype)
        if ctype == b'IHDR':
            ihdr = struct.unpack('>IIBBBBB', body)
        elif ctype == b'IDAT':
            idat.append(body)
        elif ctype == b'IEND':
            seen_end = True
            break
        pos += 12 + length
    if ihdr is None or not seen_end or not idat:
        raise PngError('missing IHDR, IDAT or IEND')
    w, h, depth, ctype, _, _, interlace = ihdr
    if w == 0 or h == 0 or interlace != 0 or ctype not in CHANNELS:
        raise PngError('unexpected header %r' % (ihdr,))
    raw = zlib.decompress(b''.join(idat))
    row = (w * CHANNELS[ctype] * depth + 7) // 8
    if len(raw) != h * (row + 1):
        raise PngError('image data is %d bytes, expected %d' % (len(raw), h * (row + 1)))
    return w, h, ctype
