/* A small payload in this test program's read-only data, where a launcher
 * image has its own (resources/stub_data.S): the bytes the build made with
 * make_test_payload, and their count. */
    .section .rdata, "dr"
    .balign 16
    .globl payload_bytes
payload_bytes:
    .incbin KEPT_TEST_PAYLOAD
payload_end:
    .balign 8
    .globl payload_length
payload_length:
    .quad payload_end - payload_bytes
