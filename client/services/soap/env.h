// The SOAP header and fault serialisers shared by the generated services of one program.
