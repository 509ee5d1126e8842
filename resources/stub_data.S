/* The stub's share of the per-application parts: room for every constant of
 * resources/image_constants.h, each under its own name, and the label
 * payload_bytes behind them, all in the section the link keeps last
 * (stub.ld). Linked into stub images only. In a stub every byte is zero;
 * the packer fills the room in and writes the payload after it. */
#include "resources/image_constants.h"

#define OMBRIX_ROOM(name, kind, count) .globl name; name: .space OMBRIX_CONSTANT_BYTES(kind, count);

    .section .payload, "dr"
    .balign 8
OMBRIX_IMAGE_CONSTANTS(OMBRIX_ROOM)
    .balign OMBRIX_PAYLOAD_ALIGNMENT
    .globl payload_bytes
payload_bytes:
