"""Gapless trimming fields of encoded files, rewritten in place.

A looped sound is encoded with some of its own end before it and some of its
own start after it, so the encoder sees a running signal across the seam
instead of silence; the file's trimming fields then tell the decoder to drop
that context again:

- MP3: the encoder delay and padding of the LAME tag in the first frame
  (12 bits each), and the tag's CRC.
- MP4: the edit list's media time and segment duration, and the movie and
  track durations (the movie time scale must be the sample rate).
"""

import struct


def _crc16_arc(data):
    crc = 0
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


# Bytes between the frame header and the Xing/Info tag: the side information,
# by (MPEG-1?, mono?).
_SIDE_INFO = {(True, False): 32, (True, True): 17, (False, False): 17, (False, True): 9}
_LAME_TAG_CRC_SPAN = 190  # the tag CRC covers the frame's first 190 bytes, itself zeroed


def _mp3_first_frame(data):
    pos = 0
    if data[:3] == b"ID3":
        size = data[6:10]
        pos = 10 + ((size[0] & 0x7F) << 21 | (size[1] & 0x7F) << 14 | (size[2] & 0x7F) << 7 | (size[3] & 0x7F))
        if data[5] & 0x10:
            pos += 10
    if len(data) < pos + 4 or data[pos] != 0xFF or (data[pos + 1] & 0xE0) != 0xE0:
        raise ValueError("no MPEG audio frame where one should start")
    return pos


def mp3_gapless(path, extra_start, extra_end):
    """Adds extra_start samples to the LAME tag's encoder delay and extra_end
    to its padding. Returns the new (delay, padding)."""
    with open(path, "rb") as f:
        data = bytearray(f.read())
    fs = _mp3_first_frame(data)
    mpeg1 = (data[fs + 1] >> 3) & 0x3 == 0x3
    mono = (data[fs + 3] >> 6) == 0x3
    tag = fs + 4 + _SIDE_INFO[(mpeg1, mono)]
    if data[tag:tag + 4] not in (b"Info", b"Xing"):
        raise ValueError("no Xing/Info tag in the first frame")
    flags = struct.unpack(">I", data[tag + 4:tag + 8])[0]
    lame = tag + 8 + 4 * bool(flags & 1) + 4 * bool(flags & 2) + 100 * bool(flags & 4) + 4 * bool(flags & 8)
    dp = lame + 21
    packed = int.from_bytes(data[dp:dp + 3], "big")
    delay, padding = packed >> 12, packed & 0xFFF
    delay += extra_start
    padding += extra_end
    if delay > 0xFFF or padding > 0xFFF:
        raise ValueError("encoder delay %d or padding %d does not fit the LAME tag" % (delay, padding))
    data[dp:dp + 3] = (delay << 12 | padding).to_bytes(3, "big")
    crc_at = lame + 34
    data[crc_at:crc_at + 2] = b"\0\0"
    data[crc_at:crc_at + 2] = _crc16_arc(data[fs:fs + _LAME_TAG_CRC_SPAN]).to_bytes(2, "big")
    with open(path, "wb") as f:
        f.write(data)
    return delay, padding


def _boxes(data, start, end):
    pos = start
    while pos + 8 <= end:
        size, kind = struct.unpack(">I4s", data[pos:pos + 8])
        header = 8
        if size == 1:
            size = struct.unpack(">Q", data[pos + 8:pos + 16])[0]
            header = 16
        elif size == 0:
            size = end - pos
        if size < header or pos + size > end:
            raise ValueError("damaged MP4 box at %d" % pos)
        yield kind.decode("latin-1"), pos, pos + header, pos + size
        pos += size


def _find(data, start, end, kind):
    for k, _, body, stop in _boxes(data, start, end):
        if k == kind:
            return body, stop
    raise ValueError("MP4 box %s missing" % kind)


def _set_duration(data, body, offset_v0, offset_v1, value):
    """Writes a (version-dependent) duration field of a full box."""
    if data[body] == 1:
        struct.pack_into(">Q", data, body + offset_v1, value)
    else:
        struct.pack_into(">I", data, body + offset_v0, value)


def mp4_gapless(path, extra_start, length):
    """Moves the edit list's start on by extra_start samples and makes the
    movie, the track and the edit exactly `length` samples long."""
    with open(path, "rb") as f:
        data = bytearray(f.read())
    moov, moov_end = _find(data, 0, len(data), "moov")
    mvhd, _ = _find(data, moov, moov_end, "mvhd")
    timescale = struct.unpack(">I", data[mvhd + (20 if data[mvhd] == 1 else 12):][:4])[0]
    trak, trak_end = _find(data, moov, moov_end, "trak")
    mdia, mdia_end = _find(data, trak, trak_end, "mdia")
    mdhd, _ = _find(data, mdia, mdia_end, "mdhd")
    media_scale = struct.unpack(">I", data[mdhd + (20 if data[mdhd] == 1 else 12):][:4])[0]
    if timescale != media_scale:
        raise ValueError("movie time scale %d is not the sample rate %d" % (timescale, media_scale))
    _set_duration(data, mvhd, 16, 24, length)
    tkhd, _ = _find(data, trak, trak_end, "tkhd")
    _set_duration(data, tkhd, 20, 28, length)
    edts, edts_end = _find(data, trak, trak_end, "edts")
    elst, _ = _find(data, edts, edts_end, "elst")
    if struct.unpack(">I", data[elst + 4:elst + 8])[0] != 1:
        raise ValueError("expected a single edit")
    if data[elst] == 1:
        media_time = struct.unpack(">q", data[elst + 16:elst + 24])[0]
        struct.pack_into(">Qq", data, elst + 8, length, media_time + extra_start)
    else:
        media_time = struct.unpack(">i", data[elst + 12:elst + 16])[0]
        struct.pack_into(">Ii", data, elst + 8, length, media_time + extra_start)
    with open(path, "wb") as f:
        f.write(data)
