"""nntplib as the benchmark references use it: the kernel's delayed
acknowledgement is switched off before each reply is read, as our socket layer
does after each receive. INN writes a reply line and the text after it in two
writes, and the second waits for the acknowledgement of the first, so without
this every multi-line answer would wait about 40 ms and the comparison would
measure the kernel, not the clients."""

import socket
import warnings

with warnings.catch_warnings():
    warnings.simplefilter("ignore", DeprecationWarning)
    import nntplib

NNTPTemporaryError = nntplib.NNTPTemporaryError


class QuickAck:
    def _getresp(self):
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_QUICKACK, 1)
        return super()._getresp()


class NNTP(QuickAck, nntplib.NNTP):
    pass


class NNTP_SSL(QuickAck, nntplib.NNTP_SSL):
    pass
