"""What the tests' Python drivers share: soft checks that collect every
failure of a run, and the payload's fixed frame header."""

# Zstandard magic, no content size or checksum, window 2^27.
FRAME_HEADER = bytes([0x28, 0xB5, 0x2F, 0xFD, 0x00, 0x88])
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message, flush=True)
    return condition


def outcome():
    """Prints how the checks went; the exit status for the driver."""
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    print("all checks passed")
    return 0
