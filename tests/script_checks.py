"""What the tests' Python drivers share: soft checks that collect every
failure of a run, the payload's fixed frame header, and where an RVA of a
PE image lies in its file."""
import struct

# Zstandard magic, no content size or checksum, window 2^27.
FRAME_HEADER = bytes([0x28, 0xB5, 0x2F, 0xFD, 0x00, 0x88])
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message, flush=True)
    return condition


def rva_to_offset(data):
    """A function from an RVA of the PE image data to its file offset (None
    for one in no section), by this test's own reading of the section table."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    count, optional_size = struct.unpack_from("<H", data, pe + 6)[0], struct.unpack_from("<H", data, pe + 20)[0]
    sections = [struct.unpack_from("<IIII", data, pe + 24 + optional_size + 40 * i + 8) for i in range(count)]

    def offset(rva):
        for virtual_size, address, raw_size, raw_offset in sections:
            if address <= rva < address + max(virtual_size, raw_size):
                return raw_offset + rva - address
        return None

    return offset


def outcome():
    """Prints how the checks went; the exit status for the driver."""
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    print("all checks passed")
    return 0
